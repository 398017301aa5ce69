// Ctrl-C as a kernel takes it while a program serves it: the first press asks
// the program to abort, the second to terminate, the third kills it, and a
// fourth ends the minikernel at once. At a prompt a press drops the line.
#pragma once

#include <string>

namespace minikernel::ctrl_c {

// The terminal sends Ctrl-C to the whole process group; the program about to
// be launched inherits an ignored SIGINT, so that only the kernel decides.
void ShieldLaunch();
// From now on presses count and are noted on standard error.
void Watch(long programPid, const std::string& programName);
// The program has been waited for: a third press has nothing left to kill.
void ProgramGone();

// Presses counted so far.
int Presses();

// Around reading a line at a prompt: a press then interrupts the read instead
// of counting.
void EnterPrompt();
void LeavePrompt();
// Whether a press interrupted the prompt since the last call.
bool TakePromptInterrupt();
// Readable once a press came at the prompt, so that a read waiting for a key
// learns of it even when the press came before the read began.
int PromptInterruptDescriptor();

}  // namespace minikernel::ctrl_c
