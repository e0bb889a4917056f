// The conversation: 63 boxes from the greeting to a closing remark.
#pragma once

// The caption of every box of the conversation.
constexpr const char PROGRAM_NAME[] = "Болтомозг";

// Holds the conversation from the greeting until a closing remark, OK on the
// last question, or an answer that the current question does not expect.
void CONVERSATION();
