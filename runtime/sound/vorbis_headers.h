// A check of an Ogg Vorbis file's comment and setup headers made before
// stb_vorbis reads them. stb_vorbis trusts the lengths and counts they state
// and computes its table sizes in int, so a crafted header makes it write
// past its blocks; files whose headers are inconsistent or whose code books
// are beyond any encoder's are refused here instead.
//
// Threads: any.
#pragma once

#include <cstdint>

// True when the first three packets are present and the comment header's
// lengths fit its packet and every code book's entries times dimensions
// stays within 2^24.
bool vorbis_headers_safe(const uint8_t* bytes, int32_t length);
