// XDND target side.
