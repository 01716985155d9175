# Defines kvgifcodec; included by this folder and by stand-alone builds (the
# fuzzing build) that need only the codec.
set(_gif_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(kvgifcodec STATIC
    ${_gif_dir}/gif_block.cpp
    ${_gif_dir}/gif_reader.cpp
    ${_gif_dir}/gif_tree.cpp
    ${_gif_dir}/gif_writer.cpp
    ${_gif_dir}/lzw_decoder.cpp
    ${_gif_dir}/lzw_encoder.cpp
)
get_filename_component(_gif_root ${_gif_dir}/../.. ABSOLUTE)
target_include_directories(kvgifcodec PUBLIC ${_gif_root})
set_target_properties(kvgifcodec PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# Built at -O3 whatever the build type, as the plug-ins' pixel engines are:
# the coder's loops are most of the time of opening and saving a GIF.
target_compile_options(kvgifcodec PRIVATE -O3)
