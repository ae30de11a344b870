#pragma once
// The script commands of the current project's library of images: cv_libraryimageadd, cv_libraryimagecopy,
// cv_libraryimageinfo, cv_libraryimagelist, cv_libraryimagemodify, cv_libraryimagepaste and cv_libraryimageremove.
// Their arguments are key/value pairs (keys and keywords without regard to case); without a current project they
// answer "-2", on a failure of the library "-3".

void InstallLibraryImageCommands();
