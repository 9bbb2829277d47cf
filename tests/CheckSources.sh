#!/usr/bin/env bash
# Rules of the code base that a grep can keep: every settings key is read and written through its program's table,
# every dialog stands on the dialog base, and only the one centring routine computes a centre.
set -uo pipefail
cd "$1" || exit 2
programs=(client server shared updater)
failed=0
check() {
    local what=$1 found=$2
    if [ -n "$found" ]; then
        echo "$what:"
        echo "$found"
        failed=1
    fi
}
check "settings read or written beside the table (use client/core/Settings.h or server/Settings.h)" \
    "$(grep -rnE 'ReadIniString|WriteIniString|IniFile\(' "${programs[@]}" --include='*.cpp' --include='*.h' |
        grep -vE '^(client/core|server)/(Settings|U_Common)\.(cpp|h):')"
check "dialog not on vm::FormDialog" \
    "$(grep -rnE 'public QDialog\b|QDialog [a-z][A-Za-z]*\(|new QDialog\(' "${programs[@]}" --include='*.cpp' --include='*.h')"
check "centre computed outside vm::centreOnDesktop / vm::centreOver" \
    "$(grep -rn 'availableGeometry' "${programs[@]}" platform --include='*.cpp' --include='*.h' |
        grep -v '^platform/ui/Centring\.cpp:')"
if [ "$failed" = 0 ]; then
    echo "1 passed, 0 failed"
fi
exit "$failed"
