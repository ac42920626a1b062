#pragma once
// What of the system the decoders read: the bubblewrap sandbox shows these and
// nothing else, and the helper, once it has begun decoding, may open only files
// beneath them, however it is run.

namespace shell::gtk::image_decoder {

// The top-level folders that merged-/usr systems make links into /usr, and
// others real folders.
inline constexpr const char* kTopLevelSystemFolders[] = {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
// What the decoders read outside /usr: the dynamic linker's cache, and
// fontconfig's setup and cache for the text in SVG images.
inline constexpr const char* kSystemFiles[] = {"/etc/ld.so.cache", "/etc/fonts", "/var/cache/fontconfig"};

}  // namespace shell::gtk::image_decoder
