#pragma once

// Names the calling thread (at most 15 characters), so that tools and tests can tell the
// player's threads apart from the rest.
void nameThisThread(const char* name);
