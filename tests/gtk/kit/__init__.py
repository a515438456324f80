# The GTK test kit's modules, one per concern; scenarios reach them through gtkdriver.py.
