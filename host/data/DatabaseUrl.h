// Passwords in database URLs. A server URL may carry its user's password
// (postgresql://user:password@host/db, or a `password=` query parameter): it must never reach a
// message, a log or the process title, so whatever shows a URL or an engine's message about it
// goes through these first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "KdrApi.h"

struct TextSpan {
  std::size_t Begin = 0;
  std::size_t End = 0;
};

// Where the passwords of `url` lie. Generous on purpose: with an '@' in a password that was not
// percent-encoded, everything up to the last '@' counts as the password.
KDR_API std::vector<TextSpan> PasswordSpans(const std::string& url);
// The URL with each password replaced by "***".
KDR_API std::string MaskPasswords(const std::string& url);
// A message from a database client library about `url`, with every password the URL carries
// (as written and percent-decoded) replaced by "***".
KDR_API std::string ScrubPasswords(std::string message, const std::string& url);

// `text` with each %XX written as the byte it stands for; nothing when a '%' is not followed by
// two hexadecimal digits.
std::optional<std::string> PercentDecoded(const std::string& text);
