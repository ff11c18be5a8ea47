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

// ---------------------------------------------------------------------------
// File access by wide path (base/file_access.cpp)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Printf engines and formatting front ends (base/printf_engine.cpp, base/format.cpp)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// C string functions and console output (base/cstring.cpp, base/console.cpp)
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Clock, calendar time and thread start (base/clock.cpp)
// ---------------------------------------------------------------------------

#include <pthread.h>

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

#endif
