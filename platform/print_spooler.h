// The system's print spooler (CUPS), reached through its client commands rather than
// its library, so that a program linked statically can print: `lpstat` tells a
// queue's state, `lp -o raw` takes a job on its standard input. The commands are
// started directly with their arguments (never through a shell), in the C locale, in
// a process group of their own (a closed terminal's hang-up does not end a job), with
// their output thrown away. CUPS_SERVER, LPDEST and the user's default destination
// reach them as they reach every other CUPS client.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// What a queue's state is to a printer behind it.
enum class QueueState : unsigned char {
  Missing, // no such queue, no scheduler, or no commands to ask with
  Stopped, // stopped, or not accepting jobs
  Ready,   // exists, accepts jobs and is not stopped
};

// The state of the queue (empty: the default destination). The commands are waited
// for as long as a device that takes nothing (DeviceBusyTimeLimit) at most and only
// until Esc or Ctrl-Break (left in the keyboard for the program); the machine goes on
// meanwhile. A queue whose state did not come in time is Missing.
QueueState spoolerQueueState(const std::string& queue);

// A raw job being written: the pipe to its lp's standard input, and that lp.
struct SpoolerJob {
  int fd = -1;
  pid_t pid = -1;
};

// Starts `lp` for a raw job on the queue (empty: the default destination). False
// when it cannot be started.
bool spoolerStartJob(const std::string& queue, SpoolerJob& job);
// Ends the job: its input is closed, so lp sends the rest and finishes the job, and
// lp is waited for, as long as a device that takes nothing (DeviceBusyTimeLimit) at
// most and only until a key is pressed; the machine goes on meanwhile. An lp still
// running then finishes or gives up by itself. Does nothing when no job is open.
void spoolerEndJob(SpoolerJob& job);

// Collects the end of commands that were given up before they ended (without waiting
// for them); the printer port calls it whenever the machine waits.
void spoolerCollectEnded();

// What `lpstat -pQUEUE -aQUEUE` wrote, in the C locale, read for that queue: ready
// when its printer line does not say it is disabled and its acceptance line says it
// accepts requests; missing when neither line is there.
QueueState queueStateFromLpstat(std::string_view output, std::string_view queue);
// The queue named by what `lpstat -d` wrote, in the C locale ("system default
// destination: NAME", an instance after a slash left off), or empty when there is
// none.
std::string defaultQueueFromLpstat(std::string_view output);
