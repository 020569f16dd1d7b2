/*
 * Runs the built program in its own child process with a fresh folder for settings, temporary and
 * runtime files, and lets tests end it and inspect what it left behind. The constructor makes the
 * folder tree, Start copies the parent environment, points the folder variables into that tree and
 * spawns the program with its output sent to files there, and WaitForExit reaps the child. The
 * destructor kills and reaps a child still running, then deletes the folder. The free checks wrap
 * these steps: ask for an end, wait, then test the exit status, the temporary folder, the settings
 * file and the error output. The sound helpers read a file as 16-bit samples after its first 44
 * bytes.
 */
#include "tests/screensaver/saver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/support/busy_cores.h"

extern char** environ;

SaverProcess::SaverProcess() {
  char pattern[] = "/tmp/copperleaf-saver-XXXXXX";
  // mkdtemp replaces the Xs in place and creates the folder with owner-only access.
  if (mkdtemp(pattern) != nullptr) folder_ = pattern;
  std::filesystem::create_directories(folder_ + "/config");
  std::filesystem::create_directories(folder_ + "/tmp");
  // A desktop session's runtime folder, where the sound lock and the sound server's client files
  // live; the temporary folder then holds only what the run itself makes.
  std::filesystem::create_directories(folder_ + "/run");
  // The XDG base directory rules require a runtime folder that only its owner can reach.
  std::filesystem::permissions(folder_ + "/run", std::filesystem::perms::owner_all);
}

SaverProcess::~SaverProcess() {
  if (pid_ > 0) {
    // The child is reaped before the folder is removed, so it cannot still be writing there and
    // leaves no zombie.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(folder_, ignored);
}

bool SaverProcess::Start(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment) {
  std::map<std::string, std::string> variables;
  // The map holds each name once and emits the names sorted; a later duplicate entry in environ
  // overwrites an earlier one.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  variables["XDG_CONFIG_HOME"] = folder_ + "/config";
  variables["TMPDIR"] = folder_ + "/tmp";
  variables["XDG_RUNTIME_DIR"] = folder_ + "/run";
  // Values of these variables in the test runner's own environment reach the child only when a
  // case passes them in `environment`.
  variables.erase("COPPERLEAF_MACHINE");
  variables.erase("COPPERLEAF_FRAMES");
  variables.erase("XSCREENSAVER_WINDOW");
  // The case's entries come after the folder defaults, so a case can also replace or drop
  // XDG_CONFIG_HOME and the others.
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      variables.erase(name);
    } else {
      variables[name] = value;
    }
  }
  std::vector<std::string> texts;
  for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers point into `texts`, which must neither grow nor be destroyed before posix_spawn
  // returns.
  for (auto& text : texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argumentTexts{COPPERLEAF_PROGRAM};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string errors = folder_ + "/stderr.txt";
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string output = folder_ + "/stdout.txt";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn runs argv[0] as given, with no PATH search.
  const bool started = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // A zero pid makes WaitForExit and the destructor do nothing.
  if (!started) pid_ = 0;
  return started;
}

bool SaverProcess::WaitForExit(double seconds, int* status) {
  if (pid_ <= 0) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // With WNOHANG a running child gives 0, so the loop polls every 5 ms. Zeroing pid_ after the
    // reap keeps the destructor from killing a reused pid.
    if (waitpid(pid_, status, WNOHANG) == pid_) {
      pid_ = 0;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

namespace {

// A missing file yields an empty string.
std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string SaverProcess::ErrorOutput() const { return FileText(folder_ + "/stderr.txt"); }

std::string SaverProcess::StandardOutput() const { return FileText(folder_ + "/stdout.txt"); }

std::vector<std::string> SaverProcess::TemporaryFiles() const {
  std::vector<std::string> names;
  std::error_code ignored;
  // With the error_code form a missing tmp folder gives an empty list, so a removed folder counts
  // as empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/tmp", ignored)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Timing starts before `end`, so the seconds include the request itself.
double ExpectCleanEnd(SaverProcess& saver, const std::function<void()>& end) {
  const auto start = std::chrono::steady_clock::now();
  end();
  int status = 0;
  EXPECT_TRUE(saver.WaitForExit(kEndWait, &status)) << "still running";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> left = saver.TemporaryFiles();
  EXPECT_TRUE(left.empty()) << "left behind: " << (left.empty() ? "" : left.front());
  // A run that changed no setting wrote none (reading them writes nothing); what is there is whole.
  std::ifstream registry(saver.folder() + "/config/copperleaf/registry.json");
  if (registry.good()) {
    // With exceptions off, a damaged file parses to a discarded value, and the object check fails
    // instead of throwing.
    const nlohmann::json settings = nlohmann::json::parse(registry, nullptr, false);
    EXPECT_TRUE(settings.is_object()) << "the settings file is no longer a document";
  }
  const std::string errors = saver.ErrorOutput();
  EXPECT_EQ(errors.find("problem"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
  std::printf("ended %.3f s after it was asked to\n", seconds);
  return seconds;
}

std::vector<int16_t> SoundSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // For example, 1045 bytes give (1045 - 44) / 2 = 500 samples and the odd last byte is dropped;
  // 44 bytes or fewer give none.
  std::vector<int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

bool AwaitSound(const std::string& path) {
  // The last heard() after the loop counts a sound that appears right at the 90 s deadline.
  const auto heard = [&] { return SoundFrom(path, 0).has_value(); };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!heard() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return heard();
}

std::optional<double> SoundFrom(const std::string& path, size_t from) {
  const std::vector<int16_t> samples = SoundSamples(path);
  // Clamping `from` keeps begin() plus the offset from passing end().
  const auto loud = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(std::min(from, samples.size())),
                                 samples.end(), [](int16_t sample) { return sample != 0; });
  // Stereo samples alternate channels, so a first non-zero sample at index 88200 is 88200 / 2 /
  // 44100 = 1.0 s into the file.
  if (loud == samples.end()) return std::nullopt;
  // Stereo samples at 44.1 kHz.
  return static_cast<double>(loud - samples.begin()) / 2 / 44100;
}

void ExpectSilentEndWhileEveryCoreIsBusy(SaverProcess& saver, const std::string& sound,
                                         const std::function<void()>& end) {
  // Without something in the temporary folder first, an empty folder later would prove nothing.
  ASSERT_FALSE(saver.TemporaryFiles().empty()) << "the run made no temporary folder to remove";
  size_t mixedBefore = 0;
  bool removed = false;
  {
    // `busy` lives until the closing brace, so the cores are free again before WaitForExit.
    const BusyCores busy;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto asked = std::chrono::steady_clock::now();
    end();
    // What the file holds half a second after the request was mixed before then; all after it later.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The count is in interleaved samples, the same index SoundFrom takes as `from`.
    mixedBefore = SoundSamples(sound).size();
    const auto deadline = asked + std::chrono::seconds(60);
    // `removed` is set inside the condition, so after the loop it holds the last check. The
    // deadline counts from the request.
    while (!(removed = saver.TemporaryFiles().empty()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("the temporary folder was gone %.3f s after the request\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
  }
  EXPECT_TRUE(removed) << "the run's temporary folder was still there a minute after the request";
  int status = 0;
  ASSERT_TRUE(saver.WaitForExit(kEndWait, &status)) << "still running";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(saver.TemporaryFiles().empty());
  // For example, a mixedBefore of 88200 shows as 1 s in the message.
  const std::optional<double> heard = SoundFrom(sound, mixedBefore);
  EXPECT_FALSE(heard.has_value()) << "sound " << heard.value_or(0) << " s into the file, which held "
                                  << mixedBefore / 2 / 44100.0 << " s half a second after the request";
}
