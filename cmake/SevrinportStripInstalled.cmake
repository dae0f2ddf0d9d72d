# Run by the install rules (and so by cpack) on an image they have just
# installed: copies its symbols out into a file beside it, then strips it
# and links it to that file. Set before including:
#   SEVRINPORT_IMAGE    the installed image
#   SEVRINPORT_SYMBOLS  the symbol file to write, or empty to strip only
#   SEVRINPORT_OBJCOPY  the toolchain's objcopy
#
# objcopy writes the current time into a PE image's header unless
# SOURCE_DATE_EPOCH says otherwise. The image keeps its link time instead:
# with its size, that stamp is how a crash dump and a symbol store name the
# image, and the same build then gives the same shipped bytes.

# pe_word FILE OFFSET VAR: the 32-bit little-endian word at OFFSET.
function(pe_word file offset var)
  file(READ ${file} bytes OFFSET ${offset} LIMIT 4 HEX)
  string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" big_endian "${bytes}")
  math(EXPR word "0x${big_endian}")
  set(${var} ${word} PARENT_SCOPE)
endfunction()

pe_word(${SEVRINPORT_IMAGE} 60 _sevrinport_pe_header) # e_lfanew: where "PE\0\0" starts
math(EXPR _sevrinport_stamp_offset "${_sevrinport_pe_header} + 8")
pe_word(${SEVRINPORT_IMAGE} ${_sevrinport_stamp_offset} _sevrinport_stamp)
set(ENV{SOURCE_DATE_EPOCH} ${_sevrinport_stamp})

if(SEVRINPORT_SYMBOLS)
  execute_process(COMMAND ${SEVRINPORT_OBJCOPY} --only-keep-debug ${SEVRINPORT_IMAGE} ${SEVRINPORT_SYMBOLS}
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${SEVRINPORT_OBJCOPY} --strip-all --add-gnu-debuglink=${SEVRINPORT_SYMBOLS}
                          ${SEVRINPORT_IMAGE}
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  execute_process(COMMAND ${SEVRINPORT_OBJCOPY} --strip-all ${SEVRINPORT_IMAGE} COMMAND_ERROR_IS_FATAL ANY)
endif()
