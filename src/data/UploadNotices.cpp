/*
 * Hands out the single notifier, built on first use and kept until exit.
 */
#include "UploadNotices.h"

UploadNotices &UploadNotices::instance()
{
    static UploadNotices notices;
    return notices;
}
