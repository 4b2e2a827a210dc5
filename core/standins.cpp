#include "standins.h"

#define KV_DEFINE_STANDIN(kind, cls, instance)                                                               \
    cls* instance = nullptr;                                                                                 \
    cls::cls() : KV_STANDIN_BASE_##kind(#cls, #instance) {                                                   \
        kvStandinSize_##kind(this);                                                                          \
    }

namespace {
void kvStandinSize_CONTENT(QWidget*) {}
void kvStandinSize_BUTTONS(QWidget*) {}
void kvStandinSize_FORM(QWidget*) {}
void kvStandinSize_DIALOG(QWidget*) {}
// The reception desk is the one content frame wider than 1000 pixels: the main form places it at the
// left edge and widens the message line for it.
void kvStandinSize_WIDE(QWidget* frame) {
    frame->resize(1016, 655);
}
} // namespace

KV_STANDINS(KV_DEFINE_STANDIN)
