/*
 * Exports the marked types where DACTYRA_LIBRARY is defined before inclusion, otherwise imports
 * them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(DACTYRA_LIBRARY)
#define DACTYRA_EXPORT Q_DECL_EXPORT
#else
#define DACTYRA_EXPORT Q_DECL_IMPORT
#endif
