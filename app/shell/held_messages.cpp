/*
 * Holds messages raised on the user-interface thread while a line wait is in progress, keeping
 * each one's handler and text in a single queue. ShowHeldMessagesLater posts ShowHeld at most once
 * at a time, and ShowHeld drains the queue until a wait begins again.
 */
#include "app/shell/held_messages.h"

#include <QCoreApplication>
#include <cstdio>
#include <deque>
#include <utility>

#include "app/shell/ui_thread.h"
#include "link/shutdown.h"
#include "link/wait.h"

namespace tavro {
namespace {

struct HeldMessage {
  MessageHandler show;
  std::string text;
};

// User-interface thread only.
struct Held {
  std::deque<HeldMessage> messages;
  bool showPosted = false;
};

Held& held() {
  static Held state;
  return state;
}

void ShowHeld() {
  Held& h = held();
  // Cleared first, so a message held while a box is open can post another drain.
  h.showPosted = false;
  // A box's own loop may end in another exchange's pump: what is left then
  // waits for that exchange's end.
  while (!h.messages.empty() && !LineWaitInProgress()) {
    HeldMessage next = std::move(h.messages.front());
    h.messages.pop_front();
    // Once shutdown is requested, the remaining messages go to the standard error instead of a
    // box.
    if (ShutdownRequested()) {
      std::fprintf(stderr, "%s\n", next.text.c_str());
      std::fflush(stderr);
      continue;
    }
    next.show(next.text);
  }
}

}  // namespace

MessageHandler HeldDuringExchanges(MessageHandler show) {
  return [show = std::move(show)](const std::string& text) {
    Held& h = held();
    // Earlier held messages also hold a new one, which keeps the order.
    if (OnUiThread() && (LineWaitInProgress() || !h.messages.empty())) {
      h.messages.push_back({show, text});
      if (!LineWaitInProgress()) ShowHeldMessagesLater();
      return;
    }
    show(text);
  };
}

void ShowHeldMessagesLater() {
  Held& h = held();
  if (!OnUiThread() || h.messages.empty() || h.showPosted) return;
  h.showPosted = true;
  QMetaObject::invokeMethod(QCoreApplication::instance(), ShowHeld, Qt::QueuedConnection);
}

}  // namespace tavro
