#!/bin/sh
# url-parse end to end: one URL, a failure, and the --lines mode with
# characters that only JSON carries safely (a tab, a lone surrogate).
set -u
tool="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$tool" --base "https://example.com/dir/page" "../b?x#y") || fail "a valid URL exited $?"
echo "$out" | grep -q '"href": "https://example.com/b?x#y"' || fail "href missing in: $out"
echo "$out" | grep -q '"origin": "https://example.com"' || fail "origin missing in: $out"

err=$("$tool" "https://exa mple.com/" 2>&1 >/dev/null)
[ $? -eq 1 ] || fail "an invalid URL must exit 1"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "reason must be one line: $err"
echo "$err" | grep -q 'domain-invalid-code-point' || fail "reason missing: $err"

"$tool" >/dev/null 2>&1
[ $? -eq 2 ] || fail "no input must be a usage error"

lines=$(printf '%s\n' \
  '["https://x/a\tb", null]' \
  '["\ud800", "https://x/"]' \
  '["/p", "not a base"]' \
  '["https://[::1", null]' | "$tool" --lines) || fail "--lines exited $?"
expected='{"href":"https://x/ab","protocol":"https:","username":"","password":"","host":"x","hostname":"x","port":"","pathname":"/ab","search":"","hash":"","origin":"https://x"}
{"href":"https://x/%EF%BF%BD","protocol":"https:","username":"","password":"","host":"x","hostname":"x","port":"","pathname":"/%EF%BF%BD","search":"","hash":"","origin":"https://x"}
{"failure":true}
{"failure":true}'
[ "$lines" = "$expected" ] || fail "--lines printed:
$lines"
echo "url-parse: all checks passed"
