#pragma once
// Bound of the waits in the tests that only guard against a hang. A loaded
// machine may be slow, never this slow; the waits return as soon as the state
// they wait for holds, so a large bound costs nothing when things work.
// Waits that decide an outcome ("nothing comes within ...") keep their own
// short bounds.
inline constexpr int kHangGuardMs = 60000;
