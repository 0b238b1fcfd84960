// The firmware units live in this folder.
