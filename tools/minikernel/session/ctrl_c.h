// Ctrl-C as a kernel takes it while a program serves a call: the first press
// aborts the evaluation (the program is asked to abort), the second ends the
// program, the third kills it. Outside a call a press stops what prints. The
// presses of each input count from none. Without a session to keep, a fourth
// press ends the minikernel at once. At a prompt a press drops the line.
#pragma once

#include <string>

namespace minikernel::ctrl_c {

// The terminal sends Ctrl-C to the whole process group; the program about to
// be launched inherits an ignored SIGINT, so that only the kernel decides.
void ShieldLaunch();
// From now on presses count, and those during a call are noted on standard
// error; again at each start of the program.
void Watch(long programPid, const std::string& programName);
// The program has been waited for: a third press has nothing left to kill.
void ProgramGone();
// A session at a terminal ends by Quit[] or Ctrl-D only, never by presses.
void KeepSession();

// An input is about to be evaluated: its presses count from none.
void StartInput();
// Presses counted since.
int Presses();
// Around serving a call, while the presses act on the program.
void EnterCall();
void LeaveCall();
bool InCall();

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
