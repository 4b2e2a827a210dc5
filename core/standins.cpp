/*
 * Expands the KV_STANDINS list into a null global pointer and a constructor for each entry, and
 * into the name set that IsStandIn searches.
 */
#include "standins.h"

#include <QSet>

#define KV_DEFINE_STANDIN(kind, cls, instance)                                                               \
    cls* instance = nullptr;                                                                                 \
    cls::cls() : KV_STANDIN_BASE_##kind(#cls, #instance) {                                                   \
        kvStandinSize_##kind(this);                                                                          \
    }

namespace {
// The constructor macro pastes the kind into the function name, so each kind in the list needs a
// function here to compile.
void kvStandinSize_CONTENT(QWidget*) {}
void kvStandinSize_BUTTONS(QWidget*) {}
void kvStandinSize_FORM(QWidget*) {}
void kvStandinSize_DIALOG(QWidget*) {}
} // namespace

KV_STANDINS(KV_DEFINE_STANDIN)

bool IsStandIn(const QString& instanceName) {
#define KV_STANDIN_NAME(kind, cls, instance) QStringLiteral(#instance),
    static const QSet<QString> names{KV_STANDINS(KV_STANDIN_NAME)};
#undef KV_STANDIN_NAME
    return names.contains(instanceName);
}
