/*
 * Reads a started timer in fractional milliseconds without stopping or restarting it.
 */
#pragma once
#include <QElapsedTimer>

namespace kelmarin::bench {

inline double ms_since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace kelmarin::bench
