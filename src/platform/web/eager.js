//# allFunctionsCalledOnLoad
// (That first line asks V8 to compile the whole loader as it downloads: most
// of it runs on the way to the first box, where compiling each function at
// its first call would hold that box back.)
