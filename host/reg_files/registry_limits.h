// The registry's own limits on names, one check for the .reg importer and the session's reg actions.
#pragma once

#include <cstddef>
#include <string>

// Lengths in characters as the registry counts them (UTF-16 code units).
const size_t kRegistryMaxKeyName = 255;  // one name between backslashes
const size_t kRegistryMaxValueName = 16383;
const size_t kRegistryMaxDepth = 512;  // names in a key's path below its root
// A path handed to the registry in one call is a counted string of at most this many: the
// functions that take a path as 8-bit text would cut a longer one to its length modulo 65536.
const size_t kRegistryMaxPath = 32766;

// Each gives false with a one-line message naming the limit; a name is never to be cut to fit.
bool keyNameFits(size_t characters, std::string& message);
bool valueNameFits(size_t characters, std::string& message);
bool keyDepthFits(size_t depth, std::string& message);
bool keyPathFits(size_t characters, std::string& message);
