// A launcher script for tests of strangers on a link: it starts the program only
// once the test says so (a file `go` in the folder), after writing the port it was
// given (the last word) to the file `port`, as a stranger polling /proc/net/tcp
// would learn it. Run as `sh late.sh DIR PROGRAM WORDS...`.
#pragma once

namespace veldrin::testing {

constexpr char kLateStart[] = R"(dir=$1; program=$2; shift 2
for word; do port=$word; done
echo "$port" > "$dir/port.part" && mv "$dir/port.part" "$dir/port"
while [ ! -e "$dir/go" ]; do sleep 0.02; done
exec "$program" "$@"
)";

}  // namespace veldrin::testing
