/*
 * Names the thread through pthread on Linux and does nothing elsewhere.
 */
#include "ThreadName.h"

#ifdef __linux__
#include <pthread.h>
#endif

void nameThisThread([[maybe_unused]] const char* name) {
#ifdef __linux__
    pthread_setname_np(pthread_self(), name);
#endif
}
