// The preset units live in this folder.
