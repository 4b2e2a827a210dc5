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
} // namespace

KV_STANDINS(KV_DEFINE_STANDIN)
