// The windows of this folder join the program through the window registry.
