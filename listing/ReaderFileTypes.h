// File masks of the file readers: which names the listing hands to a reader,
// and the built-in file-type groups of the settings documents.
#pragma once

namespace ReaderFileTypes {

// Media reader (audio and video columns).
inline constexpr char MediaAudio[] =
    "*.mp2;*.mp3;*.wav;*.ogg;*.oga;*.wma;*.ra;*.ac3;*.dts;*.aac;*.ape;*.mac;*.flac;*.dat;*.aiff;*.aifc;"
    "*.au;*.iff;*.paf;*.sd2;*.irca;*.w64;*.mat;*.pvf;*.xi;*.sds;*.avr;*.m4a;*.asf";
inline constexpr char MediaVideo[] =
    "*.mkv;*.mka;*.ogm;*.ogv;*.avi;*.mpeg;*.mpg;*.vob;*.mp4;*.mpgv;*.mpv;*.m1v;*.m2v;*.wmv;*.qt;*.mov;"
    "*.rm;*.rmvb;*.ifo;*.fli;*.mts;*.m4v;*.asf";
// The audio list without its final "*.asf", then the video list.
inline constexpr char MediaAll[] =
    "*.mp2;*.mp3;*.wav;*.ogg;*.oga;*.wma;*.ra;*.ac3;*.dts;*.aac;*.ape;*.mac;*.flac;*.dat;*.aiff;*.aifc;"
    "*.au;*.iff;*.paf;*.sd2;*.irca;*.w64;*.mat;*.pvf;*.xi;*.sds;*.avr;*.m4a;"
    "*.mkv;*.mka;*.ogm;*.ogv;*.avi;*.mpeg;*.mpg;*.vob;*.mp4;*.mpgv;*.mpv;*.m1v;*.m2v;*.wmv;*.qt;*.mov;"
    "*.rm;*.rmvb;*.ifo;*.fli;*.mts;*.m4v;*.asf";

// EXIF reader: JPEG files, TIFF structures, and the formats handed to exiftool.
inline constexpr char ExifJpeg[] = "*.jpg;*.jpeg;*.jpe";
inline constexpr char ExifTiff[] = "*.tif;*.tiff;*.nef";
inline constexpr char ExifOther[] =
    "*.3fr;*.acr;*.btf;*.cr2;*.crw;*.ciff;*.cs1;*.dcm;*.dc3;*.dic;*.dicm;*.dcp;*.dcr;*.dng;*.dpx;*.erf;"
    "*.exif;*.exr;*.fff;*.hdr;*.iiq;*.ind;*.indd;*.indt;*.inx;*.j2c;*.jpc;*.jp2;*.jpf;*.j2k;*.jpm;*.jpx;"
    "*.k25;*.kdc;*.miff;*.mif;*.mpo;*.mrw;*.nef;*.nrw;*.orf;*.pcd;*.pef;*.pict;*.pct;*.pmp;*.png;*.jng;"
    "*.mng;*.psd;*.psb;*.psp;*.pspimage;*.raf;*.raw;*.rw2;*.rwl;*.rwz;*.sr2;*.srf;*.srw;*.svg;*.vrd;*.x3f";
// Every name the EXIF reader is tried for: JPEG, TIFF, then the other list.
inline constexpr char ExifAll[] =
    "*.jpg;*.jpeg;*.jpe;*.tif;*.tiff;*.nef;"
    "*.3fr;*.acr;*.btf;*.cr2;*.crw;*.ciff;*.cs1;*.dcm;*.dc3;*.dic;*.dicm;*.dcp;*.dcr;*.dng;*.dpx;*.erf;"
    "*.exif;*.exr;*.fff;*.hdr;*.iiq;*.ind;*.indd;*.indt;*.inx;*.j2c;*.jpc;*.jp2;*.jpf;*.j2k;*.jpm;*.jpx;"
    "*.k25;*.kdc;*.miff;*.mif;*.mpo;*.mrw;*.nef;*.nrw;*.orf;*.pcd;*.pef;*.pict;*.pct;*.pmp;*.png;*.jng;"
    "*.mng;*.psd;*.psb;*.psp;*.pspimage;*.raf;*.raw;*.rw2;*.rwl;*.rwz;*.sr2;*.srf;*.srw;*.svg;*.vrd;*.x3f";

} // namespace ReaderFileTypes
