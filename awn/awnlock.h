#pragma once
// The mutex calls of the workshop-network library: the system's calls with
// default attributes, their results passed through.
//
// The library's own three locks (communication, TCP, service table) are
// static and initialised at load, and no shutdown destroys them, so a lock
// is valid whenever another thread takes it. That keeps the tables
// consistent, no more: it does not make it safe to close a service, or to
// end the transport, while another thread is using it (awnservice.h). Each
// owner keeps a flag that says whether its lock is in use, set on first use
// and cleared by its shutdown.

#include <pthread.h>

typedef pthread_mutex_t AWN_MUTEX;

int MutexInit(AWN_MUTEX *mutex);
int MutexLock(AWN_MUTEX *mutex);
int MutexUnlock(AWN_MUTEX *mutex);
int MutexDestroy(AWN_MUTEX *mutex);
