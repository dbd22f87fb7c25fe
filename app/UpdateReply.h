// The version and news file of the update check, read for one program, and
// the check's message forms as Qt rich text. No windows, no network.
#pragma once

#include "platform/rtl/DateUtils.h"

#include <QString>
#include <cstdint>

struct TUpdateReplyInput {
    QString ProgID;
    QString Version;  // the running program's
    QString UrlProgDownload, UrlProgChanges, UrlOtherProducts;
    TDateTime Today = 0;
    int StoredLastMsgID = 0;
};

struct TUpdateReply {
    uint8_t Result = 0;  // 1: a newer version or unseen news
    QString Msg;         // the version part of the message
    QString News;        // the news part, wrapped, or empty
    int NewLastMsgID = 0;
};

// Lines before the first "MSG" line: "<ProgID>=<version>[|...]"; after it
// "<number>=<YYYY-MM-DD>|<HTML>". A news line whose date does not read is
// skipped; news of the last 180 days are listed.
TUpdateReply ReadUpdateReply(const QString &Text, const TUpdateReplyInput &In);

// The check's message as Qt rich text: <font> with "clXxx" colours, a
// background colour and a size in points becomes a styled span.
QString UpdateHtmlToRichText(const QString &Html);
