#include "platform/win32/window_loss.h"

#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <xcb/xcb.h>

#include "platform/machine/normal_priority.h"
#include "platform/win32/termination.h"

namespace win32 {
namespace {

// XCB rather than Xlib: its connections may be used from any thread without setup, and a server
// that goes away ends the wait with an error instead of ending the process.
void AwaitLoss(const std::string& display, xcb_window_t id) {
  pthread_setname_np(pthread_self(), kWindowWatcherThreadName);
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
      xcb_connect(display.c_str(), nullptr), xcb_disconnect);
  if (xcb_connection_has_error(connection.get()) != 0) return;
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection.get(), id, XCB_CW_EVENT_MASK, &mask);
  // The round trip puts the selection in place first: a window gone before then sends no event.
  xcb_generic_error_t* error = nullptr;
  std::free(xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), id), &error));
  bool gone = error != nullptr;
  std::free(error);
  while (!gone) {
    xcb_generic_event_t* event = xcb_wait_for_event(connection.get());
    if (event == nullptr) return;  // the connection broke: the event loop meets that itself
    gone = (event->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
           reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == id;
    std::free(event);
  }
  RequestTermination();
}

}  // namespace

void EndWithWindow(const char* display, unsigned long id) {
  if (!EndWatched() || display == nullptr) return;
  // A thread started from the normal-priority thread keeps that priority.
  machine::AtNormalPriority(
      [&] { std::thread(AwaitLoss, std::string(display), static_cast<xcb_window_t>(id)).detach(); });
}

}  // namespace win32
