/*
 * Forwards four mutex operations to pthread unchanged, so callers get 0 or the pthread error
 * number.
 */
#include "awnlock.h"

int MutexInit(AWN_MUTEX *mutex)
{
    return pthread_mutex_init(mutex, nullptr);
}

int MutexLock(AWN_MUTEX *mutex)
{
    return pthread_mutex_lock(mutex);
}

int MutexUnlock(AWN_MUTEX *mutex)
{
    return pthread_mutex_unlock(mutex);
}

int MutexDestroy(AWN_MUTEX *mutex)
{
    return pthread_mutex_destroy(mutex);
}
