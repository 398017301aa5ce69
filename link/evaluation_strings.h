// The ten texts the kernel evaluates at install time: the usage text of
// Veldrin and the messages the import operation issues.
#pragma once

// Pieces of at most 64 bytes; an empty reference closes a text and an empty
// text closes the list.
extern const char* const EvaluationStrings[];
