// The message queue: posted and input messages in arrival order, then the quit
// message, then paint and timer messages made when asked for (as Windows does, so
// neither piles up). Sent messages are plain calls into the window procedure.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/trace.h"
#include "win32/wm.h"

namespace platform::win32 {
namespace {


bool inRange(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

bool forWindow(HWND messageWindow, HWND filter) {
  if (!filter) return true;
  // (HWND)-1 asks for the thread's own messages, those of no window.
  if (reinterpret_cast<intptr_t>(filter) == -1) return messageWindow == nullptr;
  return messageWindow == filter;
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = static_cast<DWORD>(clock::milliseconds());
  msg.pt = state().cursorPos;
  return msg;
}

bool takePosted(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  auto& queue = state().queue;
  for (auto it = queue.begin(); it != queue.end();) {
    if (it->hwnd && !findWindow(it->hwnd)) {  // its window is gone
      it = queue.erase(it);
      continue;
    }
    if (forWindow(it->hwnd, filter) && inRange(it->message, first, last)) {
      *out = *it;
      if (remove) {
        queue.erase(it);
        noteKeyMessageRetrieved(*out);
      }
      return true;
    }
    ++it;
  }
  return false;
}

bool takeQuit(MSG* out, bool remove) {
  State& s = state();
  if (!s.quitPosted) return false;
  *out = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
  if (remove) s.quitPosted = false;
  return true;
}

bool wantsPaint(const Window& w) {
  if (!w.needsPaint || !w.visible || w.minimized || w.destroying) return false;
  RECT client = clientRectOnScreen(w);
  return client.right > client.left && client.bottom > client.top;
}

bool takePaint(MSG* out, HWND filter, UINT first, UINT last) {
  if (!inRange(WM_PAINT, first, last)) return false;
  for (auto& [value, w] : state().windows) {
    if (!forWindow(w->handle, filter) || !wantsPaint(*w)) continue;
    // Stays until the window is validated, as on Windows.
    *out = makeMessage(w->handle, WM_PAINT, 0, 0);
    return true;
  }
  return false;
}

Timer* dueTimer(HWND filter) {
  uint64_t now = clock::milliseconds();
  Timer* earliest = nullptr;
  for (Timer& t : state().timers) {
    if (t.dueMs > now || !forWindow(t.window, filter)) continue;
    if (t.window && !findWindow(t.window)) continue;
    if (!earliest || t.dueMs < earliest->dueMs) earliest = &t;
  }
  return earliest;
}

bool takeTimer(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  if (!inRange(WM_TIMER, first, last)) return false;
  Timer* t = dueTimer(filter);
  if (!t) return false;
  *out = makeMessage(t->window, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
  // One WM_TIMER however many periods went by; the next falls due a period later.
  if (remove) t->dueMs = clock::milliseconds() + t->elapse;
  return true;
}

// The character a key gives on a US keyboard, 0 for none.
char characterFor(UINT vk) {
  bool shift = keyDown(VK_SHIFT);
  bool control = keyDown(VK_CONTROL);
  bool caps = (state().keys.sync[VK_CAPITAL] & 1) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<char>(vk - 'A' + 1);
    bool upper = shift != caps;
    return static_cast<char>(upper ? vk : std::tolower(static_cast<int>(vk)));
  }
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return '\t';
    case VK_BACK: return 0x08;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

bool messageWaiting() {
  MSG msg;
  return takePosted(&msg, nullptr, 0, 0, false) || takeQuit(&msg, false) || takePaint(&msg, nullptr, 0, 0) ||
         takeTimer(&msg, nullptr, 0, 0, false);
}

// A poll of the whole queue that found nothing. When nothing was presented since
// the previous one, the program went round its loop without showing anything.
void noteEmptyPoll() {
  State& s = state();
  if (s.emptyPollSeen && s.framesAtEmptyPoll == s.framesPresented) backend().idlePass();
  s.emptyPollSeen = true;
  s.framesAtEmptyPoll = s.framesPresented;
}

// Milliseconds until the first timer falls due (0: one is due), -1 without timers.
int64_t untilNextTimer() {
  uint64_t now = clock::milliseconds();
  int64_t wait = -1;
  for (const Timer& t : state().timers) {
    if (t.window && !findWindow(t.window)) continue;
    int64_t left = t.dueMs > now ? static_cast<int64_t>(t.dueMs - now) : 0;
    if (wait < 0 || left < wait) wait = left;
  }
  return wait;
}

// Waits until a message is waiting or one was sent into a window procedure (true),
// or `timeoutMs` has passed (false; a negative timeout never passes). The backend's
// events are taken in meanwhile, so the user (or the key script) can always end the
// wait.
bool waitForMessage(int64_t timeoutMs) {
  const uint64_t start = clock::milliseconds();
  const uint64_t sentBefore = state().messagesSent;
  auto somethingHappened = [&] { return messageWaiting() || state().messagesSent != sentBefore; };
  // A program that waits shows the frame it presented last.
  desktop::settleScreen();
  for (;;) {
    presentIfDirty();
    backend().pumpEvents(inputSink());
    if (somethingHappened()) return true;
    noteEmptyPoll();
    backend().pumpEvents(inputSink());  // an idle pass may have brought the script's next action
    if (somethingHappened()) return true;
    int64_t wait = untilNextTimer();
    if (timeoutMs >= 0) {
      int64_t left = timeoutMs - static_cast<int64_t>(clock::milliseconds() - start);
      if (left <= 0) return false;
      wait = wait < 0 ? left : std::min(wait, left);
    }
    backend().waitForEvents(wait);
  }
}

}  // namespace

// VANTREL_TRACE=win32: one line per message sent (with the window procedure's
// result; what the procedure sent meanwhile reads beneath it) or posted.
static std::string messageText(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  char text[128];
  std::snprintf(text, sizeof text, "%p, 0x%04X, 0x%llX, 0x%llX", static_cast<void*>(window), message,
                static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
  return text;
}

uint64_t programCallsSoFar() { return state().messagesSent; }

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRef w = findWindow(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WNDPROC proc = w->proc;
  ++state().messagesSent;
  std::optional<trace::Call> traced;
  if (trace::on(trace::Win32))
    traced.emplace(trace::Win32, "SendMessage", messageText(window, message, wParam, lParam));
  LRESULT result = proc ? proc(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
  if (traced) traced->finish(std::to_string(static_cast<long long>(result)));
  return result;
}

void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool atFront) {
  if (trace::on(trace::Win32))
    trace::line(trace::Win32, std::string(atFront ? "PostMessage(front)(" : "PostMessage(") +
                                  messageText(window, message, wParam, lParam) + ")");
  MSG msg = makeMessage(window, message, wParam, lParam);
  if (atFront)
    state().queue.push_front(msg);
  else
    state().queue.push_back(msg);
}

void dropMessagesFor(HWND window) {
  auto& queue = state().queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const MSG& m) { return m.hwnd == window; }),
              queue.end());
}

void runModalPass() {
  // Bounded: a window that never validates itself must not hold the box open.
  for (int i = 0; i < 64; ++i) {
    MSG msg;
    if (!takePaint(&msg, nullptr, 0, 0) && !takeTimer(&msg, nullptr, 0, 0, true)) return;
    DispatchMessageA(&msg);
  }
}

}  // namespace platform::win32

using namespace platform::win32;

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT removeFlags) {
  if (!msg) return FALSE;
  presentIfDirty();
  backend().pumpEvents(inputSink());
  bool remove = (removeFlags & PM_REMOVE) != 0;
  MSG found{};
  bool got = takePosted(&found, window, first, last, remove) || takeQuit(&found, remove) ||
             takePaint(&found, window, first, last) || takeTimer(&found, window, first, last, remove);
  if (!got) {
    if (!window && first == 0 && last == 0) noteEmptyPoll();
    return FALSE;
  }
  *msg = found;
  state().lastMessageTime = static_cast<LONG>(found.time);
  return TRUE;
}

BOOL WINAPI WaitMessage(void) {
  waitForMessage(-1);
  return TRUE;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask) {
  (void)pHandles;
  (void)fWaitAll;
  // No kernel objects exist to wait on; every kind of message wakes the wait.
  (void)dwWakeMask;
  if (nCount != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  int64_t timeout = dwMilliseconds == INFINITE ? -1 : static_cast<int64_t>(dwMilliseconds);
  return waitForMessage(timeout) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
    char c = characterFor(static_cast<UINT>(msg->wParam));
    if (c) {
      // The character comes right after its key, before anything queued later.
      postMessage(msg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<unsigned char>(c), msg->lParam,
                  true);
    }
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // Only a procedure that a live timer holds is called.
    bool live = std::any_of(state().timers.begin(), state().timers.end(), [&](const Timer& t) {
      return t.proc == proc && t.id == msg->wParam && t.window == msg->hwnd;
    });
    if (!live) return 0;
    ++state().messagesSent;
    proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(platform::clock::milliseconds()));
    return 0;
  }
  if (!msg->hwnd) return 0;
  return sendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    std::vector<HWND> targets;
    for (auto& [value, w] : state().windows)
      if (isTopLevel(*w)) targets.push_back(w->handle);
    for (HWND target : targets) sendMessage(target, message, wParam, lParam);
    return 0;
  }
  return sendMessage(window, message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    for (auto& [value, w] : state().windows)
      if (isTopLevel(*w)) postMessage(w->handle, message, wParam, lParam);
    return TRUE;
  }
  if (window && !findWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  postMessage(window, message, wParam, lParam);
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  State& s = state();
  s.quitPosted = true;
  s.quitCode = exitCode;
}

LONG WINAPI GetMessageTime(void) { return state().lastMessageTime; }

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  State& s = state();
  if (window && !findWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The system's limits: at least 10 ms, at most about 24.8 days.
  elapse = std::clamp<UINT>(elapse, 10u, 0x7FFFFFFFu);
  if (!window) {
    bool known = std::any_of(s.timers.begin(), s.timers.end(),
                             [&](const Timer& t) { return !t.window && t.id == id && id != 0; });
    if (!known) id = s.nextThreadTimerId++;
  }
  for (Timer& t : s.timers) {
    if (t.window == window && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.dueMs = platform::clock::milliseconds() + elapse;
      return window ? (id ? id : 1) : id;
    }
  }
  s.timers.push_back(Timer{window, id, elapse, proc, platform::clock::milliseconds() + elapse});
  return window ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  auto& timers = state().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}
