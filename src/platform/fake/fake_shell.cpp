/*
 * Stands in for the process's shell while it lives, logging each request before giving the preset
 * answer; nested fakes must end in reverse order.
 */
#include "platform/fake/fake_shell.h"

namespace kelmarin::platform::fake {

FakeShell::FakeShell() : before_(replace_shell(this)) {}
FakeShell::~FakeShell() { replace_shell(before_); }

bool FakeShell::open_path(const QString& path) {
  calls.push_back({QStringLiteral("path"), path});
  return answer;
}

bool FakeShell::open_address(const QString& url) {
  calls.push_back({QStringLiteral("address"), url});
  return answer;
}

}  // namespace kelmarin::platform::fake
