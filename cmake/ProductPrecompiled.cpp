// The translation unit that builds the product code's precompiled header (the platform
// headers and the standard library parts most sources use); every library reuses it.
