// The C-level support layer of klvchart: every zbx_ function of the system is
// declared here, whichever folder defines it. Memory that a zbx_ function hands
// out comes from zbx_malloc_hook and is released by the caller with
// zbx_free_hook. Results are counts: 0 means failure for conversions and
// parsers, -1 for the file wrappers; optional out-pointers may be null.
#ifndef KLV_BASE_ZBX_H
#define KLV_BASE_ZBX_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------
// Allocation hooks (base/alloc_hooks.cpp)
// ---------------------------------------------------------------------------

typedef void* (*zbx_malloc_fn)(size_t size);
typedef void (*zbx_free_fn)(void* block);
typedef void* (*zbx_realloc_fn)(void* block, size_t size);

// The three process-wide hooks, in the order allocate, release, reallocate.
// They start as the C library's malloc, free and realloc and have their
// semantics: null means no memory, a failed reallocation keeps the old block.
extern zbx_malloc_fn zbx_malloc_hook;
extern zbx_free_fn zbx_free_hook;
extern zbx_realloc_fn zbx_realloc_hook;

// A per-thread allocator: owned by whoever installs it; the allocation layer
// only keeps a pointer to it.
struct zbx_allocator {
    zbx_malloc_fn allocate;
    zbx_free_fn release;
    zbx_realloc_fn reallocate;
};

// Start-up hook of the allocation layer; does nothing and returns 0.
int zbx_mem_init();
// Switches per-thread allocator mode on (non-zero) or off.
void zbx_set_thread_allocators(int on);
// Installs the calling thread's allocator (null: the C library); the former one
// goes to *previous when previous is not null. 0 on success, else an errno.
int zbx_set_thread_allocator(zbx_allocator* allocator, zbx_allocator** previous);
// The dispatchers installed as hooks in per-thread mode.
void* zbx_thread_malloc(size_t size);
void zbx_thread_free(void* block);
void* zbx_thread_realloc(void* block, size_t size);

// ---------------------------------------------------------------------------
// UTF-32 and UTF-8 conversion (base/utf8.cpp)
// ---------------------------------------------------------------------------

// Holder of encoded text: up to 512 bytes inline, longer texts on the heap.
// Not terminated. Its heap block is released when it is destroyed.
struct zbx_utf8buf {
    char storage[512];   // inline bytes
    char* heap;          // heap block from zbx_malloc_hook, or null
    char* data;          // storage or heap; null while empty
    int length;          // bytes held

    zbx_utf8buf() : heap(nullptr), data(nullptr), length(0) {}
    ~zbx_utf8buf();
    zbx_utf8buf(const zbx_utf8buf&) = delete;
    zbx_utf8buf& operator=(const zbx_utf8buf&) = delete;
};

// Bytes that count wide characters take in UTF-8; 0 for count <= 0.
int zbx_utf8_length(const wchar_t* text, int count);
// Encodes count characters; with a null buffer or size 0 returns the bytes
// needed. Else the bytes written, or 0 when a character does not fit.
int zbx_wcs_to_utf8(const wchar_t* text, int count, char* buffer, int size);
// The encoding half of zbx_wcs_to_utf8, without the size query.
int zbx_wcs_encode_utf8(const wchar_t* text, int count, char* buffer, int size);
// Writes one sequence (1 to 6 bytes) into out (at least 6 bytes); returns its length.
int zbx_utf8_encode_char(wchar_t code, char* out);
// Fills the holder with the encoding of count characters; returns the length.
int zbx_wcs_to_utf8buf(const wchar_t* text, int count, zbx_utf8buf* buf);
// Characters the decoder produces from length bytes.
int zbx_utf8_count(const char* bytes, int length);
// Decodes length bytes; with a null buffer or capacity 0 returns the count.
// Else the characters written, or 0 when the buffer fills with input left.
int zbx_utf8_to_wcs(const char* bytes, int length, wchar_t* buffer, int capacity);
// Decodes one sequence: 1 and the code point, or 0 (and 0) when it is cut short
// or malformed.
int zbx_utf8_decode_char(const char* bytes, int available, wchar_t* code);
// Rewrites UTF-8 so that every malformed sequence becomes one question mark;
// conventions as zbx_wcs_to_utf8.
int zbx_utf8_clean(const char* bytes, int length, char* buffer, int size);
int zbx_utf8_clean_buf(const char* bytes, int length, zbx_utf8buf* buf);
// New NUL-terminated UTF-8 copy of a NUL-terminated wide text; also stored in
// *copy. Null when no memory. The caller releases it with zbx_free_hook.
char* zbx_wcs_to_utf8_alloc(const wchar_t* text, char** copy);

// ---------------------------------------------------------------------------
// Number text and number parsing (base/number_text.cpp)
// ---------------------------------------------------------------------------

// Formatters: write the text and a terminating NUL into out and return the
// characters written, terminator not counted. Decimal with "-" before negative
// values, or lower-case hexadecimal; no padding, sign "+" or prefix. out must
// hold 12 characters for int, 11 for unsigned int, 21 for the 64-bit decimal
// forms, 9 for 32-bit and 17 for 64-bit hexadecimal.
int zbx_itoa(int value, char* out);
int zbx_itow(int value, wchar_t* out);
int zbx_utoa(unsigned int value, char* out);
int zbx_utow(unsigned int value, wchar_t* out);
int zbx_i64toa(int64_t value, char* out);
int zbx_i64tow(int64_t value, wchar_t* out);
int zbx_u64toa(uint64_t value, char* out);
int zbx_u64tow(uint64_t value, wchar_t* out);
int zbx_utoa_hex(unsigned int value, char* out);
int zbx_utow_hex(unsigned int value, wchar_t* out);
int zbx_u64toa_hex(uint64_t value, char* out);
int zbx_u64tow_hex(uint64_t value, wchar_t* out);

// Parsers: text may be null; value may be null (the result is dropped). Each
// returns the characters consumed from the start of text (leading white space
// and sign included) and stores the value, or returns 0 and stores 0 when
// there is no number or it is out of range. What follows the number is not
// examined. White space: isspace for narrow text, iswspace for wide text.
// Signed forms take "+" or "-", unsigned forms only "+", then decimal digits.
int zbx_parse_int(const char* text, int* value);
int zbx_wparse_int(const wchar_t* text, int* value);
int zbx_parse_uint(const char* text, unsigned int* value);
int zbx_wparse_uint(const wchar_t* text, unsigned int* value);
int zbx_parse_int64(const char* text, int64_t* value);
int zbx_wparse_int64(const wchar_t* text, int64_t* value);
int zbx_parse_uint64(const char* text, uint64_t* value);
int zbx_wparse_uint64(const wchar_t* text, uint64_t* value);
// One to eight hexadecimal digits of either case, no sign or prefix; a ninth
// digit makes the text no number.
int zbx_parse_hex(const char* text, unsigned int* value);
int zbx_wparse_hex(const wchar_t* text, unsigned int* value);
// Optional sign, digits with at most one point (at least one digit), then an
// optional exponent "e" or "E" with an optional sign and digits. Accumulated
// in double precision and scaled by powers of ten, so the last bit can differ
// from a correctly rounded conversion. Overflow gives infinity, underflow 0.
int zbx_parse_double(const char* text, double* value);
int zbx_wparse_double(const wchar_t* text, double* value);

// ---------------------------------------------------------------------------
// File access by wide path (base/file_access.cpp)
// ---------------------------------------------------------------------------

// Start-up hook of the C support layer; does nothing. The program entry calls
// it first of all.
void zbx_init();
// Open a file for binary reading ("rb") or writing ("wb"); null on any
// failure (errno as the C library left it). Wide paths are converted to UTF-8
// and otherwise unchanged; narrow paths are UTF-8 bytes passed as they stand.
// The caller closes the stream with zbx_fclose.
FILE* zbx_fopen_rb(const wchar_t* path);
FILE* zbx_fopen_wb(const wchar_t* path);
FILE* zbx_fopen_rb_a(const char* path);
FILE* zbx_fopen_wb_a(const char* path);
// Closes the stream: 0, or -1 when the close (or its final flush) fails.
int zbx_fclose(FILE* stream);
// Bytes read or written; -1 when the count does not fit a non-negative int.
int zbx_fread(void* buffer, size_t length, FILE* stream);
int zbx_fwrite(const void* data, size_t length, FILE* stream);
// The C library's flush result: 0, or EOF on error.
int zbx_fflush(FILE* stream);
// Seeks to offset bytes from the start (origin 0), the current position (1)
// or the end (2): 0, or -1.
int zbx_fseek(FILE* stream, int offset, int origin);
// The position in bytes, or -1 on failure or when it does not fit an int.
int zbx_ftell(FILE* stream);
// The size of the file in bytes; -1 when it cannot be opened or its size
// does not fit an int.
int zbx_file_size(const wchar_t* path);
int zbx_file_size_a(const char* path);

// ---------------------------------------------------------------------------
// Printf engines and formatting front ends (base/printf_engine.cpp, base/format.cpp)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// C string functions and console output (base/cstring.cpp, base/console.cpp)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Clock, calendar time and thread start (base/clock.cpp)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Reference-counted objects, collections, tables, Base64, CRC-32 (base/)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// File streams (io/file_streams.cpp)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// File and directory operations, paths (io/)
// ---------------------------------------------------------------------------

#endif
