# Builds the view's page template into the checker: the HTML with its style
# and script put in place and the Content-Security-Policy naming their
# SHA-256, so that the page runs its own script and nothing else.
#   cmake -DPAGE_DIR=... -DOUTPUT=....cpp -P embed_view_page.cmake

# The digest of text, base64 as a policy writes it.
function(sha256_base64 text result)
  string(SHA256 digest "${text}")
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  set(encoded "")
  # 32 bytes: ten groups of three, then two bytes and one '='.
  foreach(at RANGE 0 60 6)
    string(SUBSTRING "${digest}" ${at} 6 group)
    string(LENGTH "${group}" length)
    if(length LESS 6)
      string(APPEND group "00")
    endif()
    math(EXPR value "0x${group}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 digit)
      string(APPEND encoded "${digit}")
    endforeach()
    if(length LESS 6)
      string(SUBSTRING "${encoded}" 0 43 encoded)
      string(APPEND encoded "=")
    endif()
  endforeach()
  set(${result} "${encoded}" PARENT_SCOPE)
endfunction()

file(READ "${PAGE_DIR}/view_page.html" html)
file(READ "${PAGE_DIR}/view_page.css" style)
file(READ "${PAGE_DIR}/view_page.js" script)
sha256_base64("${style}" style_hash)
sha256_base64("${script}" script_hash)
string(REPLACE "{{STYLE_HASH}}" "sha256-${style_hash}" html "${html}")
string(REPLACE "{{SCRIPT_HASH}}" "sha256-${script_hash}" html "${html}")
string(REPLACE "{{STYLE}}" "${style}" html "${html}")
string(REPLACE "{{SCRIPT}}" "${script}" html "${html}")

# As bytes, so that no character of the page needs escaping in C++.
file(WRITE "${OUTPUT}.html" "${html}")
file(READ "${OUTPUT}.html" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Made by embed_view_page.cmake from tools/portcheck/view_page/: do not edit.
#include \"view_page.h\"

namespace {
const unsigned char kPage[] = {
${bytes}};
} // namespace

std::string ViewPageTemplate() { return std::string(reinterpret_cast<const char *>(kPage), sizeof kPage); }
")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
