// The built program run as a screen-saver manager runs it: its own process, an environment made
// for the case, fresh settings, temporary and run folders, its output and error output kept in files.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The longest a test waits for an asked run to end. Only a guard against a run that never ends: a
// saver at idle priority gets next to no processor while other tests fill every core, and the
// kernel retires each of its threads on that thread itself, so under the sanitizers with the
// suite in parallel an end has taken half a minute. How fast a run ends is measured by hand.
inline constexpr double kEndWait = 90;

class SaverProcess {
 public:
  SaverProcess();
  ~SaverProcess();  // a program still running is killed
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;

  // Starts the program with these arguments; `environment` entries replace or add variables (an
  // empty value removes one).
  bool Start(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment);

  // Waits at most `seconds` for the program to end; true when it ended, with its wait status.
  bool WaitForExit(double seconds, int* status);

  pid_t pid() const { return pid_; }
  // XDG_CONFIG_HOME, TMPDIR and XDG_RUNTIME_DIR live below.
  const std::string& folder() const { return folder_; }
  std::string ErrorOutput() const;
  std::string StandardOutput() const;
  // The entries of the program's temporary folder.
  std::vector<std::string> TemporaryFiles() const;

 private:
  pid_t pid_ = 0;
  std::string folder_;
};

// Ends the program by `end` (a signal, the loss of its window) and checks that it exited normally
// within a bound, said nothing of a failure, left its settings readable and its temporary folder
// empty; prints and gives the seconds it took.
double ExpectCleanEnd(SaverProcess& saver, const std::function<void()>& end);

// The samples of a sound file (COPPERLEAF_SOUND_FILE) written so far, past its header.
std::vector<int16_t> SoundSamples(const std::string& path);

// Waits until the sound file holds a sample that is not silence (bounded: on a busy machine the
// music may come seconds after the first frame); whether it does.
bool AwaitSound(const std::string& path);

// Where the file holds sound at or after sample `from`, in seconds into the file; none when it
// holds only silence there.
std::optional<double> SoundFrom(const std::string& path, size_t from);

// Asks a run that plays its music into `sound` to end by `end` while every core is kept busy by
// ordinary programs, which leave the idle-priority saver next to no processor, and checks what a
// user meets: nothing mixed half a second after the request is heard, and the run's temporary
// folder, which its own exit path or else its end watcher removes last, is gone within a bound.
// The kernel retires each starved thread of an ending process on that thread itself, the last one
// tearing down its memory, which under the sanitizers has taken a minute: the process itself is
// awaited, for an exit with status 0, once the cores are free again.
void ExpectSilentEndWhileEveryCoreIsBusy(SaverProcess& saver, const std::string& sound,
                                         const std::function<void()>& end);
