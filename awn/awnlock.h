#pragma once
// The mutex calls of the workshop-network library: the system's calls with
// default attributes, their results passed through.
//
// The library's own three locks (communication, TCP, service table) are
// static, initialised at load and never destroyed: the order-receiver thread
// may still be inside the library while the GUI thread shuts it down, and a
// destroyed mutex would then be undefined. Each owner keeps a flag that says
// whether its lock is in use, set on first use and cleared by its shutdown.

#include <pthread.h>

typedef pthread_mutex_t AWN_MUTEX;

int MutexInit(AWN_MUTEX *mutex);
int MutexLock(AWN_MUTEX *mutex);
int MutexUnlock(AWN_MUTEX *mutex);
int MutexDestroy(AWN_MUTEX *mutex);
