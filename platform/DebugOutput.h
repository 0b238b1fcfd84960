#pragma once
// The debugger output: diagnostics that no user sees. By default they go to
// standard error only when TOVARK_DEBUG is set; tests install a sink.
#include <QByteArray>
#include <functional>

namespace platform {

using DebugSink = std::function<void(const QByteArray&)>;

void debugOutput(const QByteArray& text);
// Installs a sink (empty: back to the default) and returns the previous one.
DebugSink setDebugSink(DebugSink sink);

} // namespace platform
