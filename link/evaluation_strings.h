// The texts the kernel evaluates at install time, one per message of
// message_texts.h, in its order.
#pragma once

// Pieces of at most 64 bytes; an empty reference closes a text and an empty
// text closes the list.
extern const char* const* const EvaluationStrings;
