// What the page knows of the program's ceilings on media files, so that a
// file the program would refuse is left out before it is held whole. Used
// by page.js, which loads it first: PageMediaLimits.limit(name, head) and
// PageMediaLimits.HEAD_BYTES.
'use strict';

var PageMediaLimits = (function () {
  // The program refuses a picture of more than 2^26 pixels or with a side
  // over 65,535, and a sound of more than 2^26 sample frames a channel
  // (about 25 minutes at 44,100 Hz); here, too, it cannot read a file as
  // large as its memory. A media file it would refuse is left out as soon
  // as its size or its first bytes show it, never held whole: the program
  // then meets a file the server lacks, which it cannot tell from one it
  // refuses (load_image gives -1 and sound_open 0 for both).
  var LARGEST_PICTURE_PIXELS = 67108864;  // 2^26
  var LARGEST_PICTURE_SIDE = 65535;
  // 2^26 frames at 44,100 Hz; a faster rate allows fewer seconds.
  var LONGEST_SOUND_SECONDS = 67108864 / 44100;
  var PROGRAM_MEMORY = 1073741824;  // the link's -sMAXIMUM_MEMORY (cmake/platform.cmake)
  // Beside the pixels or samples: headers, chunk framing, tags, colour
  // profiles, cover art.
  var METADATA_ROOM = 33554432;  // 32 MiB

  // The largest file of each format that holds what the ceilings allow,
  // coded as loosely as an encoder codes it. PNG: 16-bit red, green, blue
  // and alpha in deflate's stored blocks, the most zlib ever writes.
  // BMP: 4 bytes a pixel (32 bits, or narrower pixels in rows padded to
  // 4 bytes). WAV: two channels of 32-bit samples, the most the program
  // takes. MP3: 320 kbit/s, the highest Layer III rate (the program takes
  // no free format). JPEG, GIF, stb_image's other formats and Ogg Vorbis
  // may spend any number of bits on a pixel or a sample: only the
  // program's memory bounds them. A larger PNG, BMP, WAV or MP3 file would
  // be mostly padding (unknown chunks, tags, bytes between frames), which
  // the desktop build may still read through; the page leaves it out.
  var LARGEST_FILE = {
    png: LARGEST_PICTURE_PIXELS * 8 + METADATA_ROOM,
    bmp: LARGEST_PICTURE_PIXELS * 4 + METADATA_ROOM,
    wav: 67108864 * 2 * 4 + METADATA_ROOM,
    mp3: Math.ceil(LONGEST_SOUND_SECONDS * 320000 / 8) + METADATA_ROOM
  };

  var PICTURE_NAME = /\.(png|bmp|jpe?g|gif|tga|psd|pic|p[bgnp]m|hdr)$/i;
  var SOUND_NAME = /\.(mp3|ogg|wav)$/i;
  var HEAD_BYTES = 32;  // enough for every header read below

  function startsWith(head, text, at) {
    for (var i = 0; i < text.length; ++i) {
      if (head[(at || 0) + i] !== text.charCodeAt(i))
        return false;
    }
    return true;
  }

  function littleEndian(head, at, size) {
    var value = 0;
    for (var i = size - 1; i >= 0; --i)
      value = value * 256 + head[at + i];
    return value;
  }

  // The format the program reads a picture's bytes as, told as it tells it,
  // and the size its header declares where the header is in head.
  function pictureHeader(head) {
    var view = new DataView(head.buffer, head.byteOffset, head.length);
    if (startsWith(head, '\x89PNG\r\n\x1a\n')) {
      if (head.length < 24 || !startsWith(head, 'IHDR', 12))
        return { format: 'png' };
      return { format: 'png', width: view.getUint32(16), height: view.getUint32(20) };
    }
    if (startsWith(head, 'BM')) {
      if (head.length < 26)
        return { format: 'bmp' };
      if (littleEndian(head, 14, 4) === 12)  // the old header's 16-bit sides
        return { format: 'bmp', width: littleEndian(head, 18, 2),
                 height: littleEndian(head, 20, 2) };
      // A negative height is a picture stored top down.
      return { format: 'bmp', width: Math.abs(view.getInt32(18, true)),
               height: Math.abs(view.getInt32(22, true)) };
    }
    if ((startsWith(head, 'GIF87a') || startsWith(head, 'GIF89a')) && head.length >= 10)
      return { format: 'gif', width: littleEndian(head, 6, 2), height: littleEndian(head, 8, 2) };
    return { format: null };
  }

  function soundFormat(head) {
    if (startsWith(head, 'Ogg'))
      return 'ogg';
    if (startsWith(head, 'WAVE', 8))
      return 'wav';
    return 'mp3';  // whatever else, the program reads as MP3 frames
  }

  // The most bytes the program could take in the media file name that
  // begins with head (its first HEAD_BYTES, or all of it if shorter; null
  // while they are still coming), with why, for the console, a larger file
  // is left out. Bytes -1: whatever its size, its header is refused.
  function mediaLimit(name, head) {
    var limit = { bytes: PROGRAM_MEMORY - 1, why: 'larger than the ' + PROGRAM_MEMORY +
                  ' bytes of the program\'s memory' };
    var format = null;
    if (head !== null && PICTURE_NAME.test(name)) {
      var picture = pictureHeader(head);
      if (picture.width > LARGEST_PICTURE_SIDE || picture.height > LARGEST_PICTURE_SIDE ||
          picture.width * picture.height > LARGEST_PICTURE_PIXELS) {
        return { bytes: -1, why: 'its header declares ' + picture.width + ' x ' + picture.height +
                 ' pixels, over the ceiling of ' + LARGEST_PICTURE_PIXELS + ' pixels and sides of ' +
                 LARGEST_PICTURE_SIDE };
      }
      format = picture.format;
    } else if (head !== null && SOUND_NAME.test(name)) {
      format = soundFormat(head);
    }
    if (format !== null && LARGEST_FILE.hasOwnProperty(format)) {
      limit = { bytes: LARGEST_FILE[format], why: 'larger than the ' + LARGEST_FILE[format] +
                ' bytes that the largest ' + (PICTURE_NAME.test(name) ? 'picture' : 'sound') +
                ' the program takes could need as ' + format.toUpperCase() };
    }
    return limit;
  }

  return { HEAD_BYTES: HEAD_BYTES, limit: mediaLimit };
})();
