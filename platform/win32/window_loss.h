// The run ends with the other program's window it draws in or inside. The thread that takes the
// window system's events runs at idle priority and, on a busy machine, can wait many seconds for
// the processor after that window went, while the music plays on. A watcher at normal priority, on
// a connection of its own, sees the loss at once and asks for the end as an ending signal does.
#pragma once

namespace win32 {

// The watcher's thread name, as the system shows it.
inline constexpr char kWindowWatcherThreadName[] = "window watcher";

// Starts the watcher for X11 window `id` on display `display` when the end is watched
// (WatchTheEnd); otherwise, as in tests that run the stand-in in their own process, the loss is
// left to the event loop alone.
void EndWithWindow(const char* display, unsigned long id);

}  // namespace win32
