# Sourced by the scripts that write their figures into a page between two
# marker lines (bench.sh, view-bench.sh): the check that the page has the
# markers, the machine's words, and the section's replacement.

# readme_has_markers PAGE BEGIN END: one line starting with each, or a word why not.
readme_has_markers() {
    [ "$(grep -c -e "^$2" -e "^$3" "$1" 2>/dev/null)" = 2 ] && return 0
    echo "$(basename "$0" .sh): $1 needs one line starting '$2' and one starting '$3'" >&2
    return 1
}

# readme_machine: "AMD EPYC, 15 cores, Linux 6.1.0"
readme_machine() {
    local cpu
    cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
    printf '%s, %s cores, %s %s' "${cpu:-unknown processor}" "$(nproc)" "$(uname -s)" "$(uname -r)"
}

# readme_replace PAGE BEGIN END CONTENT: the lines between the markers
# become CONTENT's; the rest of the page stays.
readme_replace() {
    local page=$1 replaced
    replaced=$(mktemp)
    awk -v begin="$2" -v end="$3" -v table="$4" '
        index($0, begin) == 1 { print; while ((getline line < table) > 0) print line; skipping = 1; next }
        index($0, end) == 1 { skipping = 0 }
        !skipping { print }
    ' "$page" >"$replaced"
    cp "$replaced" "$page"
    rm -f "$replaced"
}
