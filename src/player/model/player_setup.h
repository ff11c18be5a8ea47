// The process-wide set-up of the movie player library and its two timing
// functions.
//
// The distance table: 65536 bytes indexed by a * 256 + b (a, b in 0..255),
// entry the integer nearest to sqrt(a² + b²), at most 255. The radial
// gradient painter looks distances up through zfDistanceTable, which is null
// until zfInitialize (or zfEnter) and is written before any reader runs.
// Nothing here is locked.
#ifndef KLV_PLAYER_MODEL_PLAYER_SETUP_H
#define KLV_PLAYER_MODEL_PLAYER_SETUP_H

#include <cstdint>
#include <pthread.h>

// The distance table, or null.
extern uint8_t const* zfDistanceTable;

// The identity of the main thread; written by zfEnter (and by the program
// entry), cleared by the last zfLeave. Zero while unset.
extern pthread_t zfMainThread;

// Sets the distance table pointer; 1. Called once per process before any
// rendering.
int zfInitialize();
// Clears the distance table pointer.
void zfTerminate();
// Enters the library on the calling thread; 1. The outermost entry records
// the thread as the main thread and sets the distance table pointer.
int zfEnter();
// Leaves it; the outermost leave clears the table pointer and the thread.
// Nothing when not entered.
void zfLeave();

// Wall-clock time in seconds, microsecond resolution.
double zfGetTime();
// Sleeps the given seconds (whole seconds, then the fraction to the
// microsecond); nothing unless seconds > 0.
void zfSleep(float seconds);

#endif
