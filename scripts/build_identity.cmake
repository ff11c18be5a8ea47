# The build's identity: a SHA-256 digest of every file that decides what the
# program draws and of how it was built, written as a C header that defines
# KLV_BUILD_IDENTITY_BYTES, the digest's 32 bytes as a list of numbers.
#
#   cmake -D SOURCE_DIR=<dir> -D FILE_LIST=<file> -D SETTINGS=<file>
#         -D OUTPUT=<header> -P build_identity.cmake
#
# FILE_LIST names the files, one per line: a relative name below SOURCE_DIR,
# or an absolute one for a file outside it. Each file counts by its name as
# listed and the digest of its bytes, in the order of the sorted names, so
# that a copy of the same files elsewhere (another clone, another build
# tree) has the same identity, and a change to any byte, a file added,
# removed or renamed gives another. SETTINGS is a text of the build's
# settings (compiler, flags, outside libraries), taken as it is.
foreach(name SOURCE_DIR FILE_LIST SETTINGS OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "build_identity.cmake: ${name} is not given")
  endif()
endforeach()

file(STRINGS "${FILE_LIST}" files)
list(SORT files)
set(text "")
foreach(file IN LISTS files)
  if(IS_ABSOLUTE "${file}")
    set(path "${file}")
  else()
    set(path "${SOURCE_DIR}/${file}")
  endif()
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "build_identity.cmake: ${path} is missing")
  endif()
  file(SHA256 "${path}" digest)
  string(APPEND text "${file} ${digest}\n")
endforeach()
file(READ "${SETTINGS}" settings)
string(APPEND text "${settings}")
string(SHA256 identity "${text}")

string(REGEX MATCHALL ".." pairs "${identity}")
list(TRANSFORM pairs PREPEND "0x")
list(JOIN pairs ", " bytes)
file(WRITE "${OUTPUT}"
  "// Made by scripts/build_identity.cmake at build time; not to be edited.\n"
  "// The digest of the files and settings the program's drawing comes from.\n"
  "#define KLV_BUILD_IDENTITY_BYTES ${bytes}\n")
