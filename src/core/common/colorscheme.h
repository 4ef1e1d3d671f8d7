#pragma once

struct Session;

namespace common {

// The fixed colours and the per-user "Színek" values of the session (a value that is not
// a number keeps its default).
void SzinekBetoltese(Session& s);

} // namespace common
