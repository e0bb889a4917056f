// Windows tests, run under Wine. Started with BOLTOMOZG_ARGUMENTS_TO set, the
// program instead writes the arguments that it was started with to that file,
// so that a test can start it with an exact command line and read them back.
#include "commandline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

int main(int argc, char **argv) {
    if (const char *report = std::getenv("BOLTOMOZG_ARGUMENTS_TO")) {
        const ARGUMENTS arguments = PLATFORMARGUMENTS(argc, argv);
        std::ofstream(report, std::ios::binary) << arguments.COUNT << '\n'
                                                << std::string_view(arguments.FIRST);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
