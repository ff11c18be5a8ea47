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

#include <pthread.h>

// ---------------------------------------------------------------------------
// Allocation hooks (base/alloc_hooks.cpp)
// ---------------------------------------------------------------------------

typedef void* (*zbx_malloc_fn)(size_t size);
typedef void (*zbx_free_fn)(void* block);
typedef void* (*zbx_realloc_fn)(void* block, size_t size);

// The three process-wide hooks, in the order allocate, release, reallocate.
// They start as zbx_c_malloc, zbx_c_free and zbx_c_realloc and have the C
// library's semantics: null means no memory, a failed reallocation keeps the
// old block.
extern zbx_malloc_fn zbx_malloc_hook;
extern zbx_free_fn zbx_free_hook;
extern zbx_realloc_fn zbx_realloc_hook;

// The C library's malloc, free and realloc, keeping the count of the bytes
// they hold (the usable size of each block) and refusing, as no memory, a
// request that would take that count past the memory limit. Requests they
// refuse are counted as failures.
void* zbx_c_malloc(size_t size);
void zbx_c_free(void* block);
void* zbx_c_realloc(void* block, size_t size);
// The memory limit of the C-library hooks in bytes; 0 (the start) for none.
void zbx_set_memory_limit(uint64_t bytes);
uint64_t zbx_memory_limit();
// The bytes the C-library hooks hold now.
uint64_t zbx_memory_in_use();
// The memory the process can have, in bytes (base/process_memory.cpp): the
// smallest of its address-space and data limits, its control group's
// memory limit and the memory the machine has available now; 0 when none
// can be read.
uint64_t zbx_process_memory();
// The process's resident memory now, in bytes (base/process_memory.cpp):
// what the kernel counts as its resident set (the program's pages, every
// library's blocks and the allocator's own, as `ps` shows it); 0 when it
// cannot be read. A system call each time: read it now and then.
uint64_t zbx_resident_memory();
// Allocation requests refused since the process started: the hooks of this
// layer count their own refusals, and a hook installed in their place counts
// its refusals with zbx_count_alloc_failure. A caller compares two readings
// to tell whether anything it asked for was refused in between.
uint64_t zbx_alloc_failures();
void zbx_count_alloc_failure();

// A per-thread allocator: owned by whoever installs it; the allocation layer
// only keeps a pointer to it.
struct zbx_allocator {
    zbx_malloc_fn allocate;
    zbx_free_fn release;
    zbx_realloc_fn reallocate;
};

// Start-up hook of the allocation layer; does nothing and returns 0.
int zbx_mem_init();
// Makes the C library's allocator keep the blocks of a chart for the next
// one: blocks up to 32 MiB come from the heap instead of mappings of their
// own, and freed heap memory is given back only beyond 64 MiB. A picture
// render takes several blocks of about a megabyte (the render target, the
// picture, the PNG output) that otherwise each come as fresh pages, every
// page faulted in on first touch. The program calls it once at its start;
// the memory a process holds then stays near its largest chart. No effect
// where the C library offers no such settings.
void zbx_mem_keep_large_blocks();
// Asks the kernel for 2 MiB pages over the C library's heap, now and as it
// grows, where the kernel gives them on request: a page is faulted in on its
// first touch, and on virtual machines each fault costs many microseconds,
// so a chart's time follows the pages it touches. The heap then grows in
// steps of at most a 64th of memory (the bytes the process may have).
// The program calls it once at its start, after zbx_mem_keep_large_blocks.
// No effect where the C library or kernel offers no such request, or under
// the sanitizers' allocators.
void zbx_mem_prefer_large_pages(uint64_t memory);
// Gives the memory that the allocator keeps for reuse (freed blocks, the
// free space at the heap's top; under the address sanitizer its
// quarantine too) back to the system, so that the process's resident
// memory holds only what is in use. Costs a walk over the free blocks and
// a system call for each large one, and the pages are faulted in again
// when used: the chart budget calls it only where much is kept. True where
// something may have been given back.
bool zbx_mem_give_back();
// Switches per-thread allocator mode on (non-zero) or off.
void zbx_set_thread_allocators(int on);
// Installs the calling thread's allocator (null: the C library); the former one
// goes to *previous when previous is not null. 0 on success, else an errno;
// EINVAL (and a null former one) while per-thread mode is off.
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
// The same, and in *bad the bytes of the malformed sequences it reads as
// '?' (bytes that are no part of a UTF-8 character).
int zbx_utf8_count_bad(const char* bytes, int length, int* bad);
// Decodes length bytes; with a null buffer or capacity 0 returns the count.
// Else the characters written, or 0 when the buffer fills with input left.
// A malformed sequence ends at the first byte that is not a continuation
// byte and becomes one '?'; a sequence cut by the end of the input is dropped.
int zbx_utf8_to_wcs(const char* bytes, int length, wchar_t* buffer, int capacity);
// Bytes of the sequence that the end of the input cuts (the decoder drops
// them), 0 when the input ends on a whole character.
int zbx_utf8_cut_tail(const char* bytes, int length);
// The bytes of the character the decoder reads first of available bytes,
// and in *malformed whether it reads them as a malformed sequence's '?'
// (bytes that are no part of a UTF-8 character); 0 where a sequence is cut
// by the end of the input (the decoder drops it).
int zbx_utf8_next(const char* bytes, int available, bool* malformed);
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

// Flush callback of the printf engines and of other producers that hand text
// on in pieces: (user pointer, characters, count >= 1). The characters are
// valid only during the call. Returns non-zero to continue, 0 to stop; a stop
// makes the producer return -1.
typedef int (*zbx_flush_fn)(void* user, const char* text, int count);
typedef int (*zbx_wflush_fn)(void* user, const wchar_t* text, int count);

// The narrow printf engine. Produces the text of format into buffer
// (capacity characters; 0 or less, or a null buffer, only counts) and hands
// every full buffer, and every piece at least as long as it, to flush (may
// be null: text beyond the capacity is then dropped). What is still pending
// at the end is flushed once; without a callback it stays in the buffer,
// unterminated. Returns the count of characters of the whole text, or -1
// when a flush returned 0 or the count passes INT_MAX.
// Conversions: d i o u x X (32-bit, "ll" 64-bit, "hh"/"h" narrowed; "l",
// "t" and "z" read 32-bit values), c, s, p, n, e E f F g G (double), %%.
int zbx_vcbprintf(zbx_flush_fn flush, void* user, char* buffer, int capacity, const char* format, va_list args);
// The wide twin: 32-bit characters throughout; '%s' takes a wide string
// under every modifier and '%c' emits the whole 32-bit value.
int zbx_vcbwprintf(zbx_wflush_fn flush, void* user, wchar_t* buffer, int capacity, const wchar_t* format,
                   va_list args);

// The engines' digit generator: value ~ 0.d1d2... x 10^decpt. count digits
// in exponent mode (fixedMode 0), count digits after the point in fixed mode;
// counts above 510 count as 510. digits receives the digits and a NUL and
// must hold 513 characters. Returns the number of digits; *decpt and
// *negative (value < 0) are skipped when null.
int zbx_cvt(double value, int count, int fixedMode, int* decpt, int* negative, char* digits);
int zbx_wcvt(double value, int count, int fixedMode, int* decpt, int* negative, wchar_t* digits);

// Bounded: at most size - 1 characters and a NUL into buffer; size 0 or less
// writes nothing. Returns the length of the whole text (truncated when it is
// size or more).
int zbx_vsnprintf(char* buffer, int size, const char* format, va_list args);
int zbx_snprintf(char* buffer, int size, const char* format, ...);
int zbx_vsnwprintf(wchar_t* buffer, int size, const wchar_t* format, va_list args);
int zbx_snwprintf(wchar_t* buffer, int size, const wchar_t* format, ...);

// Unbounded: the caller guarantees room for the text and its NUL. Returns
// the length, or a negative result without writing the NUL.
int zbx_vsprintf(char* buffer, const char* format, va_list args);
int zbx_sprintf(char* buffer, const char* format, ...);
int zbx_vswprintf(wchar_t* buffer, const wchar_t* format, va_list args);
int zbx_swprintf(wchar_t* buffer, const wchar_t* format, ...);

// Allocating: *out receives a new NUL-terminated block from zbx_malloc_hook,
// which the caller releases with zbx_free_hook; null (and a negative result)
// when memory runs out. Returns the length of the text.
int zbx_vasprintf(char** out, const char* format, va_list args);
int zbx_asprintf(char** out, const char* format, ...);
int zbx_vaswprintf(wchar_t** out, const wchar_t* format, va_list args);
int zbx_aswprintf(wchar_t** out, const wchar_t* format, ...);

// Growth record of the allocating forms; the user pointer of their engine
// call. length < capacity at every moment, so the NUL always fits.
struct zbx_asprintf_record {
    char* data;   // block from zbx_malloc_hook, owned by the front end
    int length;   // characters stored
    int capacity; // characters the block holds
};
struct zbx_aswprintf_record {
    wchar_t* data;
    int length;
    int capacity;
};
// Flush callbacks of the allocating forms: append count characters to the
// record (user), growing its block by half; 0 when memory runs out.
int zbx_asprintf_append(void* user, const char* text, int count);
int zbx_aswprintf_append(void* user, const wchar_t* text, int count);

// ---------------------------------------------------------------------------
// C string functions and console output (base/cstring.cpp, base/console.cpp)
// ---------------------------------------------------------------------------

// Case-insensitive comparison (towupper, then towlower of that): -1, 0 or 1.
// Wide characters compare as signed 32-bit values, narrow ones as signed
// bytes. The n forms compare at most n characters.
int zbx_wcsicmp(const wchar_t* a, const wchar_t* b);
int zbx_wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);
int zbx_stricmp(const char* a, const char* b);
int zbx_strnicmp(const char* a, const char* b, size_t n);

// In-place case conversion up to the terminator; returns text.
wchar_t* zbx_wcslwr(wchar_t* text);
wchar_t* zbx_wcsupr(wchar_t* text);
char* zbx_strlwr(char* text);
char* zbx_strupr(char* text);

// Copy of a string in a block from zbx_malloc_hook, released by the caller
// with zbx_free_hook; null for a null string or when memory runs out.
char* zbx_strdup(const char* text);
wchar_t* zbx_wcsdup(const wchar_t* text);

// Writes text as UTF-8, no terminator: 0 when every byte was written (or the
// text is empty), -1 when the stream took fewer or no memory was available.
int zbx_fputws(const wchar_t* text, FILE* stream);
// Reads at most n - 1 bytes, up to and including a line feed, and decodes
// them as UTF-8 into buffer (n characters) with a terminator. Returns buffer,
// or null at end of input, on a read error or when no memory was available.
wchar_t* zbx_fgetws(wchar_t* buffer, int n, FILE* stream);
// Formatted output: wide text is written as UTF-8, narrow text as its bytes.
// Each returns the formatter's result; a negative one writes nothing.
int zbx_vfwprintf(FILE* stream, const wchar_t* format, va_list args);
int zbx_fwprintf(FILE* stream, const wchar_t* format, ...);
int zbx_wprintf(const wchar_t* format, ...);
int zbx_vfprintf(FILE* stream, const char* format, va_list args);
int zbx_fprintf(FILE* stream, const char* format, ...);
int zbx_printf(const char* format, ...);
// Writes to standard error (wide text as UTF-8); nothing for null.
void zbx_eputws(const wchar_t* text);
void zbx_eputs(const char* text);

// ---------------------------------------------------------------------------
// Clock, calendar time and thread start (base/clock.cpp)
// ---------------------------------------------------------------------------

struct zbx_thread_start;

// Entry function of a thread made by zbx_thread_create: takes the start
// record and the argument, returns the thread's exit value. It calls
// zbx_thread_started first thing and does not touch the record afterwards.
typedef void* (*zbx_thread_entry)(zbx_thread_start* start, void* argument);

// The start handshake between zbx_thread_create and its new thread. It lives
// in a block shared by the two and released by whichever of them is done
// with it last, so a thread that reports after its creator gave up still
// finds it intact.
struct zbx_thread_start {
    zbx_thread_entry entry;   // cleared by a successful report
    void* argument;           // handed to the entry
    pthread_mutex_t mutex;    // guards entry and reported
    pthread_cond_t cond;      // signalled by the report
    int reported;             // the thread has reported (with either flag)
    int references;           // holders of the block, changed atomically
};

// Starts a joinable thread running entry(start, argument) and waits up to two
// seconds for its report. True when it reported with a non-zero flag; else
// false and the thread id (when thread is not null) is 0. A thread that
// reports too late keeps running.
bool zbx_thread_create(zbx_thread_entry entry, void* argument, pthread_t* thread);
// The new thread's report to its creator: started non-zero means it is up.
void zbx_thread_started(zbx_thread_start* start, int started);
// Processors online; 0 when the system does not say.
int zbx_cpu_count();

// ---------------------------------------------------------------------------
// Reference-counted objects, collections, tables, Base64, CRC-32 (base/)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// File streams (io/file_streams.cpp)
// ---------------------------------------------------------------------------

// Opens path with mode (both wide, such as L"rb" or L"wb") through the C
// library's large-file open, after converting both to UTF-8; the path is
// passed on unchanged. Null when either is null, when a conversion yields
// nothing or cannot get its buffer, or when the C library fails (errno stays
// for the caller). The caller closes the file.
FILE* zbx_fopen(const wchar_t* path, const wchar_t* mode);

// ---------------------------------------------------------------------------
// File and directory operations, paths (io/)
// ---------------------------------------------------------------------------

class ZBStringW;

// io/file_ops.cpp. Each hands its path to one system call in the native form
// (every backslash a slash, UTF-8) and reduces the outcome to its result;
// errno stays as the failed call left it.

// access(path, mode) on the path as given: 0 when allowed, 2 when the path
// does not exist (ENOENT), 1 for any other failure.
int zbx_access(ZBStringW const& path, int mode);
// unlink(path) on the path as given: true when the entry was removed.
bool zbx_unlink(ZBStringW const& path);
// rename(from, to), one trailing separator dropped from each path (a lone
// separator, the root, stays); false when either path is empty.
bool zbx_rename(ZBStringW const& from, ZBStringW const& to);
// mkdir(path, 0777) and rmdir(path), one trailing separator dropped as
// above; false for the empty path. mode is not consulted: the cache passes
// 0777 and sets its own rights with zbx_chmod.
bool zbx_mkdir(ZBStringW const& path, int mode);
bool zbx_rmdir(ZBStringW const& path);
// chmod(path, mode) on the path as given.
bool zbx_chmod(ZBStringW const& path, int mode);
// Sets the access and modification times (seconds since 1970) of the path
// as given.
bool zbx_utime(ZBStringW const& path, int64_t accessTime, int64_t modTime);

// io/file_info.cpp. Opens the file at path (UTF-8, otherwise as given; a
// null path is the empty one) with open64 and the given flags and mode: the
// descriptor, or -1 with errno set. The caller closes it.
int zbx_sfopen(wchar_t const* path, int flags, int mode);

// io/whole_file.cpp. Appends the content of the file at path (opened as
// given: backslashes are not rewritten) to an open output, which stays open.
// False when the file cannot be opened or read, or the output takes fewer
// bytes than offered.
bool zbx_fcopy(ZBStringW const& path, FILE* destination);

#endif
