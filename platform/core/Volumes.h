#pragma once

#include <string>
#include <vector>

// One volume: where it is mounted and the label a person knows it by.
struct TVolume {
    std::string Root; // mount point, "/" for the root volume
    std::string Label; // empty when the volume has none we can read
    bool operator==(const TVolume&) const = default;
};

// The volumes a person recognises, standing in for drive letters: mounted
// real file systems that have a size. Pseudo file systems (proc, sysfs,
// tmpfs, cgroup, ...), overlay and squashfs images, bind mounts of a
// sub-folder (sandboxes and containers use those) and file systems of size 0
// are left out; "/" is always present. The current folder of each volume is
// remembered for the run, as a drive's current folder is.
class Volumes final {
public:
    Volumes() = delete;

    // The volumes, sorted by root path, read from the mount table now.
    static std::vector<TVolume> List();
    // The same from a mount table in /proc/<pid>/mountinfo form; `hasSize`
    // tells whether a mount point is a file system with blocks (statvfs).
    static std::vector<TVolume> Parse(const std::string& mountInfo, bool (*hasSize)(const std::string& root));

    // The root of the listed volume that holds `path` (the longest root that
    // is a prefix of it), "/" when none is.
    static std::string VolumeOf(const std::string& path);

    // The volume's current folder: the last one recorded on it; at first the
    // process's current folder on its own volume and the root on the others.
    static std::string CurrentFolder(const std::string& root);
    static void SetCurrentFolder(const std::string& folder);
    static void ForgetCurrentFolders();

    // Tests point the mount table at a file of their own; empty restores
    // /proc/self/mountinfo.
    static void SetMountTable(const std::string& path);
};
